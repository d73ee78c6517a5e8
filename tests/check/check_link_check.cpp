// Links the whole check face with the libraries below it alone; building it
// is the check.
int main()
{
    return 0;
}
