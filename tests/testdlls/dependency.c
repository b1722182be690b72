/* Needed by needsdependency.dll: loads only when found beside it. */
int KRTestDependencyValue(void)
{
    return 5;
}
