// The class as the dashboard shows it: every student with the courses found
// in their data folder. Only a record that has changed (or is new) is read
// again; the rest are kept. Used from one thread (the records' worker).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "classroom/class_folder.h"
#include "records/collection.h"

namespace classroom {

class RecordCache {
 public:
  // The courses of one data folder (its courses/ subfolder), oldest first.
  const course::Collection& Of(const std::string& dataFolder);

 private:
  struct File {
    std::string stamp;  // size and time of change as last read
    course::Collection read;
  };
  struct Entry {
    std::map<std::string, File> files;  // by name, in the order Collect reads them
    std::string signature;  // of a folder read whole (one with more than records in it)
    course::Collection courses;
  };
  std::map<std::string, Entry> entries_;
};

// The course a student's row shows: one in play if any, else the latest begun.
const course::Found* LatestCourse(const course::Collection& c);

// Every course of the class, each with the student's account name as its
// player and its file named inside the class folder ("students/s1/courses/…"),
// scored by `rule`, for the exports.
course::Collection ClassCourses(const ClassFolder& folder, const std::vector<Student>& students,
                                RecordCache& cache, const course::ScoreRule& rule = {});

// Which course of a student the gradebook shows.
enum class Pick { Last, Best };
// The gradebook: one row a student, in the order of `students`: the course
// LatestCourse shows, or the best by the score (finished above bankrupt, as
// the ranking); a student without a course has a row with the name only.
course::Collection Gradebook(const ClassFolder& folder, const std::vector<Student>& students,
                             RecordCache& cache, const course::ScoreRule& rule, Pick pick);

}  // namespace classroom
