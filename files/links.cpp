// The one rule for symbolic links, for reads and saves alike: a link is
// followed when it is the player's own, or when no one but the directory's
// owner (and root) can write the directory it stands in, so that no one else
// can have planted it there. Group and others count alike, sticky bit or not.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/files_internal.h"

namespace {
constexpr int MaxLinks = 40;  // links followed before giving up, as the kernel does
}  // namespace

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool MayFollow(const struct stat& link, const std::string& dir) {
  if (link.st_uid == geteuid()) return true;
  struct stat d;
  return stat(dir.c_str(), &d) == 0 && !(d.st_mode & (S_IWGRP | S_IWOTH));
}

int FollowLinks(std::string& path, bool& exists, struct stat& st) {
  for (int hop = 0; hop <= MaxLinks; ++hop) {
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    if (!MayFollow(st, DirOf(path))) return RefusedLink;
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return errno;
    buf[n] = 0;
    path = buf[0] == '/' ? std::string(buf) : DirOf(path) + "/" + buf;
  }
  return ELOOP;
}
