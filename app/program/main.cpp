// The program veroz.
#include "app/main/verozapp.h"

int main(int argc, char** argv) { return app::RunVeroz(argc, argv); }
