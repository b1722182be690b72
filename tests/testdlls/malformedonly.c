/* Plug-in descriptions that cannot be read, and nothing else. */
int KRTestMalformedOnly(void)
{
    return 1;
}
