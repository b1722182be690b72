/* A library of our own for the module tests: two exports, one by name and one by
   ordinal only, and plug-in descriptions among its resources. */
int KRTestAnswer(void)
{
    return 42;
}

int KRTestOrdinalSeven(void)
{
    return 7;
}
