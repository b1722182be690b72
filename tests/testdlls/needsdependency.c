/* Imports from krtest_dependency.dll, so the loader must find that library too. */
int KRTestDependencyValue(void);

int KRTestAnswer(void)
{
    return 40 + KRTestDependencyValue() - 3;
}
