namespace game {
// The game library's version string, reported by `rubble --version`.
const char* GameVersion() {
    return "0.1.0";
}
}  // namespace game
