// Sky Volley: registers the scenes and runs the application.

#include "content/game_setup.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
    return sv::RunApp(argc, argv, sv::content::Setup());
}
