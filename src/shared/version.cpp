// Version string of the game, shown by tools.
namespace dravo {
const char* GameVersion() { return "0.1"; }
}  // namespace dravo
