/*
 * Gathers students' courses from their data folders and keeps them in a cache, so that a folder is
 * read again only when the names, sizes or times of its files differ from the last look. The
 * exports get copies of the cached courses with the account's name put in.
 */
#include "server/class_table.h"

#include <sys/stat.h>

#include <filesystem>

#include "records/recorder.h"

namespace fs = std::filesystem;

namespace classroom {
namespace {

std::string Signature(const std::string& coursesFolder) {
  std::string sig;
  std::error_code ec;
  for (fs::directory_iterator it(coursesFolder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    if (lstat(it->path().c_str(), &st) != 0) continue;
    sig += it->path().filename().string() + '/' + std::to_string(st.st_size) + '/' +
           std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\n';
  }
  return sig;
}

}  // namespace

const course::Collection& RecordCache::Of(const std::string& dataFolder) {
  const std::string courses = dataFolder + "/" + course::kCoursesFolder;
  const std::string sig = Signature(courses);
  Entry& e = entries_[dataFolder];
  // A missing or empty folder gives an empty signature, and the entry is emptied without calling
  // Collect. The returned reference stays valid, but a later call for the same folder may refill
  // it.
  if (e.signature != sig || sig.empty()) {
    e.signature = sig;
    e.courses = sig.empty() ? course::Collection{} : course::Collect({courses});
  }
  return e.courses;
}

const course::Found* LatestCourse(const course::Collection& c) {
  const course::Found* best = nullptr;
  for (const auto& f : c.courses) {
    const bool playing = f.course.header.status == course::Status::Playing;
    if (!best) {
      best = &f;
      continue;
    }
    const bool bestPlaying = best->course.header.status == course::Status::Playing;
    // Play comes before age: a course in play begun at 5 beats a finished one begun at 9. On a tie
    // the earlier in the list stays.
    if (playing != bestPlaying ? playing : f.course.header.started > best->course.header.started)
      best = &f;
  }
  return best;
}

course::Collection ClassCourses(const ClassFolder& folder, const std::vector<Student>& students,
                                RecordCache& cache) {
  course::Collection all;
  for (const Student& s : students) {
    const course::Collection& mine = cache.Of(folder.StudentFolder(s));
    // Taken by value, so that the new player name does not reach the cached record.
    for (course::Found f : mine.courses) {
      f.course.header.player = s.name;
      all.courses.push_back(std::move(f));
    }
    for (const auto& p : mine.problems) all.problems.push_back(p);
  }
  return all;
}

}  // namespace classroom
