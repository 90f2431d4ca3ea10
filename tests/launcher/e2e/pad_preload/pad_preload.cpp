// A game controller for the whole-game tests, put into the real programs
// with LD_PRELOAD: it stands in front of SDL's SDL_GameControllerUpdate,
// plugs in SDL's virtual controller at the first call (once SDL's controller
// support is up) and, at every call, sets its buttons and axes to what the
// file named by DRAVO_TEST_PAD lists (input names separated by spaces, as
// kInputs names them; the test writes it whole and renames it into place).
// Each change it applies is printed to standard error ("pad: A down",
// "pad: A up"): the program reads the controller right after this call, so
// the line means the program has seen the change. Without DRAVO_TEST_PAD it
// only hands the call on.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Input {
  const char* name;
  int button;  // SDL_GameControllerButton, or -1 for an axis
  int axis;    // SDL_GameControllerAxis
  int value;   // the axis when held
  int rest;    // the axis when let go: a trigger rests at the bottom of its range
};

constexpr Input kInputs[] = {
    {"A", SDL_CONTROLLER_BUTTON_A, 0, 0, 0},
    {"B", SDL_CONTROLLER_BUTTON_B, 0, 0, 0},
    {"X", SDL_CONTROLLER_BUTTON_X, 0, 0, 0},
    {"Y", SDL_CONTROLLER_BUTTON_Y, 0, 0, 0},
    {"Back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, 0},
    {"Start", SDL_CONTROLLER_BUTTON_START, 0, 0, 0},
    {"LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, 0},
    {"RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, 0},
    {"Up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 0},
    {"Down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, 0},
    {"Left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, 0},
    {"Right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, 0},
    {"LT", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, -32768},
    {"RT", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, -32768},
    {"StickLeft", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, 0},
    {"StickRight", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, 0},
};

SDL_Joystick* g_pad = nullptr;
std::set<std::string> g_held;

std::set<std::string> ReadHeld(const char* file) {
  std::ifstream in(file);
  std::set<std::string> held;
  std::string name;
  while (in >> name) held.insert(name);
  return held;
}

void Attach() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Whole-game test controller";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index >= 0) g_pad = SDL_JoystickOpen(index);
  std::fprintf(stderr, g_pad ? "pad: attached\n" : "pad: not attached: %s\n", SDL_GetError());
}

void Apply(const std::set<std::string>& held) {
  for (const Input& input : kInputs) {
    const bool now = held.count(input.name) > 0, was = g_held.count(input.name) > 0;
    if (now == was) continue;
    if (input.button >= 0) SDL_JoystickSetVirtualButton(g_pad, input.button, now ? 1 : 0);
    else SDL_JoystickSetVirtualAxis(g_pad, input.axis, static_cast<Sint16>(now ? input.value : input.rest));
    std::fprintf(stderr, "pad: %s %s\n", input.name, now ? "down" : "up");
  }
  g_held = held;
}

}  // namespace

extern "C" void SDL_GameControllerUpdate(void) {
  using Update = void (*)();
  static const auto real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_GameControllerUpdate"));
  static const char* const file = std::getenv("DRAVO_TEST_PAD");
  static bool tried = false;
  if (file && !tried && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    tried = true;
    Attach();
  }
  if (g_pad) Apply(ReadHeld(file));
  if (real) real();
}
