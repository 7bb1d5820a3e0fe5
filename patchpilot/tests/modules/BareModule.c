/* A module without a version note. */
int BareModuleAnswer(void);
int BareModuleAnswer(void)
{
    return 7;
}
