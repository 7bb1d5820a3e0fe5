/* A module that carries a version note and nothing else worth running. */
int NotedModuleAnswer(void);
int NotedModuleAnswer(void)
{
    return 42;
}
