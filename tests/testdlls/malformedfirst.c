/* Plug-in descriptions that cannot be read, before one that can. */
int KRTestMalformedFirst(void)
{
    return 1;
}
