// Sky Volley: registers the scenes and runs the application.
//
// The entry point is SDL's: SDL_main.h renames main to SDL_main where a platform starts the app
// itself (Android's SDLActivity calls SDL_main in libmain.so; iOS and Windows wrap it); on a
// desktop Linux it stays a plain main.

#include <SDL_main.h>

#include "content/game_setup.h"
#include "platform/app/app.h"

int main(int argc, char* argv[]) {
    return sv::RunApp(argc, argv, sv::content::Setup());
}
