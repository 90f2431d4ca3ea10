/*
 * Decides which folder holds the game's files and, for an installed tree, fills the player's own
 * folder. Locating comes first and changes nothing on disk: Maps beside the programs means a game
 * folder, else the shipped data is looked for relative to them. FindApplicationFolder then links
 * the shipped folders and copies in new tracks, while UseApplicationFolder only checks that this
 * was done. Later steps run only while the error text is empty, and within an update the first
 * failure is the one reported.
 */
#include "platform/system/app_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/system/files.h"

namespace fs = std::filesystem;

namespace dravo::platform {

namespace {

// Without "." and ".." parts and without a trailing separator, so that the
// same folder always gives the same path text (the settings file's progress
// level depends on its length).
fs::path Tidy(const fs::path& path) {
  fs::path p = path.lexically_normal();
  // Normalizing "/a/b/" keeps the trailing separator as an empty file name, and the parent path
  // drops it, giving "/a/b". The root has to stay as it is.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

bool HasFolder(const fs::path& root, const char* name) {
  std::error_code ec;
  auto path = ResolveGamePath(root, name);
  return path && fs::is_directory(*path, ec);
}

std::string Describe(const std::string& what, const fs::path& path, const std::error_code& ec) {
  return what + " " + path.string() + ": " + ec.message();
}

// A list that is missing or can't be read gives an empty set, so every shipped track then counts
// as not yet offered. Carriage returns and blank lines are skipped, and a last line without a
// newline still counts.
std::set<std::string> ReadOffered(const fs::path& file) {
  std::set<std::string> names;
  auto bytes = ReadFileBytes(file);
  if (!bytes) return names;
  std::string line;
  for (uint8_t b : *bytes) {
    if (b == '\n') {
      if (!line.empty()) names.insert(line);
      line.clear();
    } else if (b != '\r') {
      line.push_back(static_cast<char>(b));
    }
  }
  if (!line.empty()) names.insert(line);
  return names;
}

// Points `link` at `target`, unless it already does or is a real file or
// folder of the player's. The new link is made beside it and renamed over,
// so a program starting at the same moment sees the old link or the new one.
void Link(const fs::path& link, const fs::path& target, std::string& error) {
  std::error_code ec;
  // Looks at the link itself rather than through it, so a link whose target has gone is still seen
  // as a link and pointed anew.
  const auto status = fs::symlink_status(link, ec);
  if (fs::is_symlink(status)) {
    if (fs::read_symlink(link, ec) == target && !ec) return;
  } else if (fs::exists(status)) {
    return;
  }
  fs::path fresh = link;
  fresh += ".link-new";
  // A leftover from an interrupted start would make the creation below fail.
  fs::remove(fresh, ec);
  fs::create_directory_symlink(target, fresh, ec);
  if (!ec) fs::rename(fresh, link, ec);
  if (ec) {
    fs::remove(fresh, ec);
    if (error.empty()) error = Describe("Cannot link", link, ec);
  }
}

// Copies the shipped track files not offered before into the player's Maps/.
void OfferTracks(const fs::path& shippedMaps, const fs::path& user, std::string& error) {
  std::error_code ec;
  const fs::path maps = user / "Maps";
  fs::create_directories(maps, ec);
  if (ec) {
    if (error.empty()) error = Describe("Cannot make", maps, ec);
    return;
  }
  const fs::path offeredFile = user / OfferedTracksFile;
  std::set<std::string> offered = ReadOffered(offeredFile);
  std::vector<fs::path> shipped;
  for (const auto& entry : fs::directory_iterator(shippedMaps, ec))
    if (entry.is_regular_file(ec)) shipped.push_back(entry.path());
  // Folder order is arbitrary; sorting makes the copying order, and so the first error reported,
  // the same on each run.
  std::sort(shipped.begin(), shipped.end());
  bool changed = false;
  for (const fs::path& file : shipped) {
    const std::string name = file.filename().string();
    if (offered.count(name)) continue;
    // Matches any letter case: with "alps.trk" in the player's folder, a shipped "Alps.trk"
    // resolves to that file, is not copied, and is still noted as offered below.
    auto own = ResolveGamePath(maps, name);
    if (!own) continue;
    if (!fs::exists(*own, ec)) {
      auto bytes = ReadFileBytes(file);
      WriteResult written = bytes ? WriteFileAtomically(*own, *bytes)
                                  : WriteResult{std::make_error_code(std::errc::io_error)};
      if (!written) {
        if (error.empty()) error = Describe("Cannot copy", file, written.error);
        // The name stays off the list, so the next update tries this track again.
        continue;
      }
    }
    offered.insert(name);
    changed = true;
  }
  // With nothing new the list is not rewritten, so an ordinary start leaves it alone.
  if (!changed) return;
  std::vector<uint8_t> text;
  for (const std::string& name : offered) {
    text.insert(text.end(), name.begin(), name.end());
    text.push_back('\n');
  }
  if (WriteResult written = WriteFileAtomically(offeredFile, text); !written && error.empty())
    error = Describe("Cannot write", offeredFile, written.error);
}

}  // namespace

fs::path UserFolder(const EnvironmentReader& env) {
  // A relative value is passed over as if unset, since its meaning would change with the working
  // directory.
  if (const char* data = env("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
    return Tidy(fs::path(data) / UserFolderName);
  const char* home = env("HOME");
  if (!home || !fs::path(home).is_absolute()) {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  if (!home || !fs::path(home).is_absolute()) return {};
  return Tidy(fs::path(home) / ".local" / "share" / UserFolderName);
}

AppFolders LocateApplicationFolder(const fs::path& programs, const EnvironmentReader& env) {
  AppFolders folders;
  folders.programs = Tidy(programs);
  folders.application = folders.programs;
  // Tested first, so a game folder is used in place even when shipped data also lies at the
  // relative path.
  if (HasFolder(folders.programs, "Maps")) return folders;
  std::error_code ec;
  // Resolves links and "..": programs in /usr/lib/dravo give /usr/share/dravo. The result also
  // serves as the target of the player's links, which must not depend on where they are read from.
  const fs::path shipped = fs::weakly_canonical(folders.programs / ShippedDataFromPrograms, ec);
  if (ec || !HasFolder(shipped, "Maps")) return folders;

  folders.shipped = shipped;
  folders.application = UserFolder(env);
  if (folders.application.empty())
    folders.error = "There is no home folder to keep the game's progress in (HOME is not set).";
  return folders;
}

std::string MakeOrUpdateUserFolder(const AppFolders& folders) {
  if (folders.shipped.empty() || folders.application.empty()) return {};
  std::string error;
  std::error_code ec;
  fs::create_directories(folders.application, ec);
  if (ec) return Describe("Cannot make", folders.application, ec);
  // The dereference relies on folders coming from LocateApplicationFolder, which sets shipped only
  // after finding Maps there.
  const fs::path shippedMaps = *ResolveGamePath(folders.shipped, "Maps");
  for (const auto& entry : fs::directory_iterator(folders.shipped, ec))
    if (entry.path() != shippedMaps && entry.is_directory(ec))
      Link(folders.application / entry.path().filename(), entry.path(), error);
  // Runs even when a link failed, so the player still gets the tracks; the earlier error is kept.
  OfferTracks(shippedMaps, folders.application, error);
  return error;
}

AppFolders FindApplicationFolder(const fs::path& programs, const EnvironmentReader& env) {
  AppFolders folders = LocateApplicationFolder(programs, env);
  if (folders.error.empty()) folders.error = MakeOrUpdateUserFolder(folders);
  return folders;
}

AppFolders UseApplicationFolder(const fs::path& programs, const EnvironmentReader& env) {
  AppFolders folders = LocateApplicationFolder(programs, env);
  // A Maps folder is the sign that the player's folder has been made.
  if (folders.error.empty() && !folders.shipped.empty() && !HasFolder(folders.application, "Maps")) {
    folders.error = "The game's folder " + folders.application.string() +
                    " is not made yet: start the game with its menu (dravo) first.";
    folders.application.clear();
  }
  return folders;
}

namespace {
const char* FromProcess(const char* name) { return std::getenv(name); }
}  // namespace

AppFolders LocateApplicationFolder() { return LocateApplicationFolder(ApplicationFolder(), FromProcess); }
AppFolders UseApplicationFolder() { return UseApplicationFolder(ApplicationFolder(), FromProcess); }

}  // namespace dravo::platform
