// Links the whole readers library on its own; building it is the check.
int main()
{
    return 0;
}
