// A class of two who have chosen their passwords, and its server: what the
// tests that play and the database's tests start from.
#pragma once

#include <string>

#include "tests/classroom/class_fixture.h"
#include "tests/server/server_fixture.h"

namespace classtest {

struct TwoStudents {
  ClassDir c;
  std::string codeA = c.AddStudent("Анна"), codeB = c.AddStudent("Борис");
  servertest::ServerProcess server{{"--class", c.root()}};
  Http http{server.port()};
  std::string a = FirstLogin(http, "Анна", codeA, "anna-pass-1");
  std::string b = FirstLogin(http, "Борис", codeB, "boris-pass-1");
};

}  // namespace classtest
