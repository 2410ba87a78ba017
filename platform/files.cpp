/*
 * Wraps POSIX calls for files and folders, retrying interrupted reads and writes. Whole-file
 * writes and copies go through WriteThroughTemp. It writes a temporary beside the target named
 * with the process id, flushes and closes it, then renames it over the target or hard-links it
 * when an existing target must stay. Wildcard matching and the name helpers work on strings only.
 */
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // A short write advances data and loops again; EINTR retries without moving.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

std::string TempNameFor(const std::string& path) {
  // The process id keeps two processes that write the same target from sharing one temporary.
  return path + ".tmp" + std::to_string(::getpid());
}

// Writes data to a fresh temporary file beside path, flushed to disk, and
// renames it into place (or links it, when an existing target must survive).
bool WriteThroughTemp(const std::string& path, const std::string& data, bool failIfExists, mode_t mode) {
  std::string temp = TempNameFor(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
  // close runs even after a failed write, and a failing close also fails the result.
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    if (failIfExists) {
      // link() refuses an existing target atomically.
      ok = ::link(temp.c_str(), path.c_str()) == 0;
      ::unlink(temp.c_str());
      return ok;
    }
    ok = ::rename(temp.c_str(), path.c_str()) == 0;
  }
  // After a failed write or rename the temporary is removed, so no stray file stays beside the
  // target.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool MatchFrom(const char* p, const char* n) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' ||
               (*p && std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      // On a mismatch after a '*', that '*' swallows one more name character and the pattern after
      // it is retried. For "*.txt" against "a.txt", '*' first matches nothing and '.' fails
      // against 'a'. The name then resumes at ".txt", and the rest matches.
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // Trailing '*' match an empty rest, so "abc*" matches "abc".
  return *p == '\0';
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  if (FolderExists(path)) return true;
  std::string parent = DirName(path);
  // Missing parents are created first by recursion; the parent != path test stops it when DirName
  // returns the path itself.
  if (!parent.empty() && parent != path && !FolderExists(parent) && !CreateFolder(parent)) return false;
  // A mkdir that fails because the folder appeared meanwhile still counts as success.
  return ::mkdir(path.c_str(), 0755) == 0 || FolderExists(path);
}

bool RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool DeleteFileQuiet(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  std::string data;
  if (!ReadWholeFile(from, data)) return false;
  // This check spares the write; link inside WriteThroughTemp still refuses a target that appears
  // later.
  if (failIfExists && (FileExists(to) || FolderExists(to))) return false;
  struct stat st{};
  // The copy keeps the source's permission bits, or 0644 when the source cannot be examined.
  mode_t mode = ::stat(from.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  return WriteThroughTemp(to, data, failIfExists, mode);
}

bool MoveFile(const std::string& from, const std::string& to) {
  struct stat st{};
  // lstat also sees a dangling symbolic link at the target, which rename would otherwise replace.
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  // Read-only clears all three write bits; writable sets only the owner's.
  mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0;
}

bool MatchPattern(const std::string& pattern, const std::string& name) {
  return MatchFrom(pattern.c_str(), name.c_str());
}

bool ListFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& out) {
  out.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchPattern(pattern, name)) continue;
    struct stat st{};
    FolderEntry e;
    e.name = name;
    // An entry that cannot be examined is still listed, as a file of size 0.
    if (::stat(JoinPath(folder, name).c_str(), &st) == 0) {
      e.isFolder = S_ISDIR(st.st_mode);
      e.size = static_cast<int64_t>(st.st_size);
    }
    out.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool WriteFileAtomic(const std::string& path, const std::string& data) {
  struct stat st{};
  // An existing file keeps its permission bits; a new one gets 0644.
  mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  return WriteThroughTemp(path, data, false, mode);
}

bool AppendToFile(const std::string& path, const std::string& data, bool flushToDisk) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  if (ok && flushToDisk) ok = ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

std::string MakeFileNameSafe(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    // Each byte is checked alone, so the bytes of UTF-8 characters (0x80 and up) pass through.
    if (u < 0x20 || u == 0x7f || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  // A name of only dots, such as "..", becomes all underscores, "__" here.
  if (!out.empty() && out.find_first_not_of('.') == std::string::npos) std::fill(out.begin(), out.end(), '_');
  return out;
}

std::string JoinInside(const std::string& base, const std::string& relative) {
  if (relative.empty() || relative[0] == '/' || relative[0] == '\\') return "";
  // Every component must be a plain name: no "..", no empty or "." parts
  // that would hide one.
  std::size_t start = 0;
  // The <= runs one more round after a trailing separator, so "a/" yields an empty last part and
  // is refused.
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "";
    start = end + 1;
  }
  std::string joined = relative;
  // Backslashes become '/' only after the check, which treated both as separators.
  std::replace(joined.begin(), joined.end(), '\\', '/');
  return JoinPath(base, joined);
}

}  // namespace platform
