// Which folder a program treats as its application folder.
//
// Two layouts exist:
//  - A game folder (the build's game/ folder, or any copy of it): the
//    programs sit beside Maps/, Cars/, Texture/ and Sound/, and that folder
//    is the application folder, written to as it always was.
//  - An installed tree: the programs sit in <prefix>/lib/dravo and the shipped
//    data, read-only, in <prefix>/share/dravo (found relative to the programs,
//    so an unpacked package runs from any folder). Each player then gets an
//    application folder of their own, $XDG_DATA_HOME/dravo (default
//    ~/.local/share/dravo), made on the first start: the tracks are copied in
//    (their record blocks change), the other shipped folders are linked.
//
// Every program (launcher, race, track editor) locates the folder the same
// way at start, so they all see the same folder; only the launcher makes or
// updates a player's folder, under the folder's lock.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dravo::platform {

// The shipped data of an installed tree, relative to the programs' folder.
inline constexpr const char* ShippedDataFromPrograms = "../../share/dravo";
// The per-user folder's name below $XDG_DATA_HOME.
inline constexpr const char* UserFolderName = "dravo";
// Inside the per-user folder: the shipped track files already offered to the
// player, one file name a line. A shipped file is copied in once; a player
// who deletes it does not get it back, and a newer tree's new tracks come in.
inline constexpr const char* OfferedTracksFile = "shipped-tracks.txt";

struct AppFolders {
  std::filesystem::path programs;     // where Dravo, race and te are
  std::filesystem::path application;  // every file the game reads and writes
  // The read-only shipped data of an installed tree; empty for a game folder.
  std::filesystem::path shipped;
  // Empty, or why the per-user folder could not be made or brought up to
  // date, in words a player can be shown. `application` is still the
  // per-user folder then (what could be made of it is there), or empty when
  // there is no home to put it in: a program must not start then, and never
  // falls back to writing into the shipped tree.
  std::string error;
};

// Reads an environment variable; null when unset. Injected for tests.
using EnvironmentReader = std::function<const char*(const char* name)>;

// The per-user folder for an environment: $XDG_DATA_HOME/dravo when that is
// an absolute path, else $HOME/.local/share/dravo (HOME from the password
// database when unset). Empty when neither gives a home.
std::filesystem::path UserFolder(const EnvironmentReader& env);

// Decides the layout for programs in `programs` (see above) without touching
// any file: `application` is the game folder or the player's folder, made or
// not. `error` is set (and `application` empty) when there is no home.
AppFolders LocateApplicationFolder(const std::filesystem::path& programs, const EnvironmentReader& env);
AppFolders LocateApplicationFolder();  // the running program's, the process environment

// For an installed tree, makes or brings up to date the player's folder of
// `folders` (as LocateApplicationFolder gave them; nothing for a game folder):
//  - the folder and its Maps/ are made when missing;
//  - each shipped top-level folder but Maps/ is linked in by name (a link
//    pointing elsewhere, say to a tree since moved, is pointed anew; a real
//    folder of the player's own is left alone);
//  - each shipped file in Maps/ not yet offered is copied in, unless the
//    player has a file of that name (any letter case), which is never
//    overwritten; the copy is the player's and writable.
// Nothing in the shipped tree is ever written. Empty, or why the folder could
// not be made or brought up to date, in words a player can be shown. Only
// the launcher does this, holding the folder's lock (folder_lock.h).
std::string MakeOrUpdateUserFolder(const AppFolders& folders);

// Locate, then make or update: the launcher's start (and tests').
AppFolders FindApplicationFolder(const std::filesystem::path& programs, const EnvironmentReader& env);

// The race's and the track editor's start: the folder as it is. An installed
// tree whose player's folder is not made yet gives an error and an empty
// `application` (the launcher makes it).
AppFolders UseApplicationFolder(const std::filesystem::path& programs, const EnvironmentReader& env);
AppFolders UseApplicationFolder();  // the running program's, the process environment

}  // namespace dravo::platform
