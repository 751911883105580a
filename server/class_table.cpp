/*
 * Gathers the courses recorded in students' folders into one collection, holding either all of
 * them or one for each student. RecordCache reads a folder again when the signature of its files
 * changes. Own copies the cached result, fills in the class's name and path for each course and
 * scores the copy; ClassCourses and Gradebook build on that.
 */
#include "server/class_table.h"

#include <sys/stat.h>

#include <filesystem>

#include "records/recorder.h"

namespace fs = std::filesystem;

namespace classroom {
namespace {

// One line for each entry with name, size and modification time, so adding, removing or rewriting
// a file changes the result. lstat describes a link itself, not its target. A missing or empty
// folder gives an empty string.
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
  // The signature was taken before Collect reads, so a file that changes meanwhile differs at the
  // next call and is read again. An empty signature gives an empty collection.
  if (e.signature != sig || sig.empty()) {
    e.signature = sig;
    e.courses = sig.empty() ? course::Collection{} : course::Collect({courses});
  }
  return e.courses;
}

// A course still being played beats one that is not, whatever their dates; between two alike the
// later start wins, and a tie keeps the first. Returns null for no courses, otherwise a pointer
// into c.
const course::Found* LatestCourse(const course::Collection& c) {
  const course::Found* best = nullptr;
  for (const auto& f : c.courses) {
    const bool playing = f.course.header.status == course::Status::Playing;
    if (!best) {
      best = &f;
      continue;
    }
    const bool bestPlaying = best->course.header.status == course::Status::Playing;
    if (playing != bestPlaying ? playing : f.course.header.started > best->course.header.started)
      best = &f;
  }
  return best;
}

namespace {

// A student's courses as the exports show them.
course::Collection Own(const ClassFolder& folder, const Student& s, RecordCache& cache,
                       const course::ScoreRule& rule) {
  // A copy, because the names, paths and scores set below must not reach the cache, which may be
  // used again with another rule.
  course::Collection mine = cache.Of(folder.StudentFolder(s));
  const std::string inside = "students/" + s.folder + "/" + course::kCoursesFolder + "/";
  for (course::Found& f : mine.courses) {
    f.course.header.player = s.name;
    f.path = inside + fs::path(f.path).filename().string();
  }
  for (course::Problem& p : mine.problems) p.path = inside + fs::path(p.path).filename().string();
  course::Score(mine, rule);
  return mine;
}

}  // namespace

course::Collection ClassCourses(const ClassFolder& folder, const std::vector<Student>& students,
                                RecordCache& cache, const course::ScoreRule& rule) {
  course::Collection all;
  for (const Student& s : students) {
    course::Collection mine = Own(folder, s, cache, rule);
    for (course::Found& f : mine.courses) all.courses.push_back(std::move(f));
    for (auto& p : mine.problems) all.problems.push_back(std::move(p));
  }
  return all;
}

// One entry for each student, in the order given. A student with no course to pick gets one marked
// none, so the name still appears.
course::Collection Gradebook(const ClassFolder& folder, const std::vector<Student>& students,
                             RecordCache& cache, const course::ScoreRule& rule, Pick pick) {
  course::Collection book;
  for (const Student& s : students) {
    const course::Collection mine = Own(folder, s, cache, rule);
    const course::Found* chosen = nullptr;
    if (pick == Pick::Last) {
      chosen = LatestCourse(mine);
    } else if (const auto ranked = course::Rank(mine, {}, course::Column::Score, false); !ranked.empty()) {
      chosen = ranked.front();
    }
    if (chosen != nullptr) {
      book.courses.push_back(*chosen);
    } else {
      course::Found none;
      none.none = true;
      none.course.header.player = s.name;
      book.courses.push_back(std::move(none));
    }
  }
  return book;
}

}  // namespace classroom
