/*
 * Prepares the process, creates the application, then runs the main window.
 */
#include "app/Application.h"

int main(int argc, char** argv) {
    vt::prepareApplication();
    TApplication app(argc, argv);
    return vt::runMainWindow();
}
