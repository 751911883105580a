/*
 * Reads students' course records from their data folders, keeps what was read between calls, and
 * builds the collections for the exports and the gradebook. RecordCache::Of lists a folder,
 * compares sizes and times of change with those it kept, and calls Collect only where they differ.
 * ClassCourses and Gradebook both go through Own, which renames and scores a copy, so the kept
 * collections stay as they were read.
 */
#include "classroom/class_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "records/recorder.h"

namespace fs = std::filesystem;

namespace classroom {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Listed {
  std::string name, stamp;
  bool record = false;
};

// The courses folder's files with their sizes and times of change; false when
// it holds anything but records and reports (read whole then, as Collect
// reads it, with its problems).
bool List(const std::string& coursesFolder, std::vector<Listed>& out) {
  std::error_code ec;
  bool plain = true;
  // A folder that is missing or cannot be opened sets `ec`, so the loop ends at once and the
  // caller sees an empty list.
  for (fs::directory_iterator it(coursesFolder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    const std::string name = it->path().filename().string();
    // lstat does not follow links, so a symbolic link is not a regular file and makes the folder
    // not plain.
    if (lstat(it->path().c_str(), &st) != 0) continue;
    Listed l{name, std::to_string(st.st_size) + '/' + std::to_string(st.st_mtim.tv_sec) + '.' +
                       std::to_string(st.st_mtim.tv_nsec)};
    l.record = S_ISREG(st.st_mode) && EndsWith(name, course::kRecordSuffix);
    if (!l.record && !(S_ISREG(st.st_mode) && EndsWith(name, course::kReportSuffix))) plain = false;
    out.push_back(std::move(l));
  }
  // Directory order is unspecified; without sorting, the signature built from this list could
  // differ for an unchanged folder.
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return plain;
}

}  // namespace

const course::Collection& RecordCache::Of(const std::string& dataFolder) {
  const std::string courses = dataFolder + "/" + course::kCoursesFolder;
  std::vector<Listed> listed;
  const bool plain = List(courses, listed);
  Entry& e = entries_[dataFolder];
  if (listed.empty()) {
    e = Entry{};
    return e.courses;
  }
  if (!plain) {
    // Not only records: the folder is read whole when anything in it changed.
    std::string sig;
    for (const Listed& l : listed) sig += l.name + '/' + l.stamp + '\n';
    if (e.signature != sig) {
      // Dropped so that every record is read afresh once the folder holds only records and reports
      // again.
      e.files.clear();
      e.signature = sig;
      e.courses = course::Collect({courses});
    }
    return e.courses;
  }
  // Records only: each read again when it has changed.
  std::map<std::string, File> files;
  // The count catches a removal, which the loop below cannot see: with a and b kept and b deleted,
  // a still matches, but 2 against 1 forces a rebuild. A file replaced by one of another name is
  // caught in the loop.
  bool changed = !e.signature.empty() || e.files.size() != static_cast<size_t>(
      std::count_if(listed.begin(), listed.end(), [](const Listed& l) { return l.record; }));
  for (const Listed& l : listed) {
    if (!l.record) continue;
    auto had = e.files.find(l.name);
    if (had != e.files.end() && had->second.stamp == l.stamp) {
      files[l.name] = std::move(had->second);
      continue;
    }
    changed = true;
    // The stamp was taken before this read, so a file changed in between normally differs from it
    // at the next call and is read again.
    files[l.name] = File{l.stamp, course::Collect({courses + "/" + l.name})};
  }
  e.files = std::move(files);
  // An empty signature marks the entry as kept file by file; left set, it would force a rebuild at
  // every call.
  e.signature.clear();
  if (changed) {
    e.courses = course::Collection{};
    for (const auto& [name, f] : e.files) {
      for (const auto& found : f.read.courses) e.courses.courses.push_back(found);
      for (const auto& p : f.read.problems) e.courses.problems.push_back(p);
    }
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
    // A course in play beats one that is not, whatever their starts; between two alike the later
    // start wins, and a tie keeps the earlier in the list. The result points into `c`, and is null
    // when `c` has no courses.
    if (playing != bestPlaying ? playing : f.course.header.started > best->course.header.started)
      best = &f;
  }
  return best;
}

namespace {

// A student's courses as the exports show them.
course::Collection Own(const ClassFolder& folder, const Student& s, RecordCache& cache,
                       const course::ScoreRule& rule) {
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
      // Copied, because `chosen` points into `mine`, which ends with this turn of the loop.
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
