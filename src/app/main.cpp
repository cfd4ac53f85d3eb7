/*
 * Creates the application object and returns its Run result as exit code.
 */
#include "app/CCalderaApp.h"

int main(int argc, char **argv)
{
    CCalderaApp app;
    return app.Run(argc, argv);
}
