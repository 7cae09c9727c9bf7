/*
 * Hands the command line to runBrowser and returns its exit status.
 */
#include "app/BrowserApplication.h"

int main(int argc, char *argv[])
{
    return runBrowser(argc, argv);
}
