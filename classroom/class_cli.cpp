/*
 * Carries out the instructor's commands on a class folder from the command line. RunCommand checks
 * the number of arguments, starts the crypto library and hands over to one function per command,
 * which opens the class store, does its work and returns the exit code. Access codes and passwords
 * reach the store only as hashes, so a new code is printed once, after the store has accepted it.
 * Messages for people about failures go to standard error, which leaves standard output to the
 * results.
 */
#include "classroom/class_cli.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "classroom/class_folder.h"
#include "classroom/class_repair.h"
#include "classroom/class_store.h"
#include "classroom/secrets.h"
#include "tools/datafolder/datafolder.h"

namespace fs = std::filesystem;

namespace classroom {
namespace {

constexpr size_t kMinPassword = 8, kMaxPassword = 128;

// Returns the exit code for a failure, so a command can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-server: %s\n", message.c_str());
  return 1;
}

// A line from the terminal with echo off, or from standard input when it is
// not a terminal (a script). Never from the command line, where other users
// and the shell's history would see it.
bool ReadSecret(const char* prompt, std::string& out) {
  // Decides both the prompt and the echo: with a pipe or file as input there is nothing to prompt
  // for and no terminal settings to change.
  const bool tty = isatty(0);
  termios saved{};
  if (tty) {
    std::fputs(prompt, stderr);
    tcgetattr(0, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also throws away what was typed before the prompt, while echo was still on.
    tcsetattr(0, TCSAFLUSH, &quiet);
  }
  const bool got = static_cast<bool>(std::getline(std::cin, out));
  if (tty) {
    // Put back whether or not a line was read; otherwise the shell would be left without echo. The
    // line feed after it stands in for the Enter that was not shown.
    tcsetattr(0, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  // Input with CRLF line ends leaves a carriage return on the line, which would otherwise become
  // part of the password.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return got;
}

std::unique_ptr<Store> OpenClass(const std::string& root, std::string& error) {
  return Store::Open(root, false, error);
}

// The class opened and one of its students found by name; no store (and why
// in `error`) when either cannot be done.
struct NamedStudent {
  std::unique_ptr<Store> store;
  Student student;
  std::string error;
};

// The store is handed over only at the very end, so a caller needs to test just `store` to know
// that the student was found as well. A missing student and a failed query both come back empty
// from FindStudent; LastError tells them apart.
NamedStudent FindNamed(const std::string& root, const std::string& name) {
  NamedStudent n;
  auto store = OpenClass(root, n.error);
  if (!store) return n;
  auto s = store->FindStudent(name);
  if (!s) {
    n.error = store->LastError().empty() ? "нет ученика / no student named " + name + " in " + root
                                         : store->LastError();
    return n;
  }
  n.student = *s;
  n.store = std::move(store);
  return n;
}

int Init(const std::string& root) {
  std::string error;
  if (!InitClass(root, error)) return Fail(error);
  std::printf("Класс создан / Class made: %s\n"
              "Дальше / Next: velmora-server set-instructor-password %s\n"
              "               velmora-server add-student %s NAME\n",
              fs::absolute(root).lexically_normal().c_str(), root.c_str(), root.c_str());
  return 0;
}

// The code is on a line of its own at the end, so a script can take the last line of the output.
void PrintCode(const Student& s, const std::string& code) {
  std::printf("Ученик / Student: %s\nКод доступа на один вход / One-time access code:\n%s\n",
              s.name.c_str(), code.c_str());
}

// Makes the account first, because the folder is derived from the stored student, then the folder,
// then the name inside it. If a later step fails the account is removed again, so the same name
// can be added once more. The code is printed only when everything has worked.
int AddStudent(const std::string& root, const std::string& name, const std::string& bundled) {
  std::string error;
  auto store = OpenClass(root, error);
  if (!store) return Fail(error);
  const std::string code = secrets::NewAccessCode();
  const std::string hash = secrets::Hash(code);
  if (hash.empty()) return Fail("код не записан / cannot hash the access code");
  Student s;
  if (!store->AddStudent(name, hash, s, error)) return Fail(error);
  const ClassFolder c{fs::absolute(root).lexically_normal().string()};
  if (!datafolder::Prepare(bundled, c.StudentFolder(s), true, error) ||
      !ApplyClassFiles(c, c.StudentFolder(s), error)) {
    std::string undo;
    // The undo has an error string of its own, so that the reason for the first failure is still
    // there to be reported.
    if (!store->RemoveStudent(s.id, undo))
      std::fprintf(stderr, "velmora-server: учетная запись осталась без папки / the account stays without its folder: %s\n", undo.c_str());
    return Fail(error);
  }
  // The account's name in its folder at once (for repair to find, before the first game).
  if (!NamePlayer(c.StudentFolder(s), s.name, error)) {
    std::string ignored;
    store->RemoveStudent(s.id, ignored);
    return Fail(error);
  }
  PrintCode(s, code);
  return 0;
}

// Prints a new code for each student the repair found. The notes go to standard error, so standard
// output holds only names and codes and can be saved to a file.
int Repair(const std::string& root) {
  std::vector<Repaired> students;
  std::string moved, error;
  if (!RepairClass(root, students, moved, error)) return Fail(error);
  if (!moved.empty())
    std::fprintf(stderr, "velmora-server: старая база сохранена / the old database is kept as %s\n", moved.c_str());
  std::fprintf(stderr,
               "velmora-server: база класса создана заново: %zu учеников, новые коды ниже; задайте пароль "
               "преподавателя / the class database is made again: %zu students, new codes below; set the "
               "instructor's password: velmora-server set-instructor-password %s\n",
               students.size(), students.size(), root.c_str());
  for (const Repaired& r : students) {
    Student s;
    s.id = r.id;
    s.name = r.name;
    PrintCode(s, r.code);
  }
  return 0;
}

// Replaces the student's code; the new one is shown only after its hash has been stored, so a
// printed code is one the store knows.
int ResetCode(const std::string& root, const std::string& name) {
  NamedStudent n = FindNamed(root, name);
  if (!n.store) return Fail(n.error);
  const std::string code = secrets::NewAccessCode();
  const std::string hash = secrets::Hash(code);
  if (hash.empty()) return Fail("код не записан / cannot hash the access code (out of memory?)");
  if (!n.store->ResetCode(n.student.id, hash, n.error)) return Fail(n.error);
  PrintCode(n.student, code);
  return 0;
}

// Removes the account alone. The folder is left where it is and its path printed, so the student's
// games can still be kept or deleted by hand.
int RemoveStudent(const std::string& root, const std::string& name) {
  NamedStudent n = FindNamed(root, name);
  if (!n.store) return Fail(n.error);
  if (!n.store->RemoveStudent(n.student.id, n.error)) return Fail(n.error);
  const ClassFolder c{fs::absolute(root).lexically_normal().string()};
  std::printf("Ученик удален; его папка осталась / Student removed; the folder stays: %s\n",
              c.StudentFolder(n.student).c_str());
  return 0;
}

int SetInstructorPassword(const std::string& root) {
  std::string error;
  auto store = OpenClass(root, error);
  if (!store) return Fail(error);
  std::string password, again;
  if (!ReadSecret("Пароль преподавателя / Instructor's password: ", password))
    return Fail("пароль не дан / no password given (type it, or give it on standard input)");
  if (password.size() < kMinPassword || password.size() > kMaxPassword)
    return Fail("в пароле от 8 до 128 знаков / the password needs 8 to 128 characters");
  // Only a person typing without echo is asked twice; a script gives a single line.
  if (isatty(0)) {
    if (!ReadSecret("Еще раз / Again: ", again) || again != password) return Fail("пароли не совпали / the two differ");
  }
  const std::string hash = secrets::Hash(password);
  if (hash.empty()) return Fail("пароль не записан / cannot hash the password (out of memory?)");
  // The new password and the end of the instructor's sessions are stored together or not at all,
  // so no session opened with the old password outlives the change.
  if (!store->Transaction(
                           [&](std::string& why) {
                             return store->SetSetting("instructor_password", hash, why) &&
                                    store->EndSessionsOf(kInstructor, why);
                           },
                           error))
    return Fail("пароль не записан / cannot store the password: " + error);
  std::puts("Пароль преподавателя задан / The instructor's password is set.");
  return 0;
}

}  // namespace

// The words must match the commands RunCommand knows, since its last branch takes any other word
// for remove-student.
bool IsCommand(const std::string& word) {
  return word == "init" || word == "add-student" || word == "reset-code" || word == "repair" ||
         word == "remove-student" || word == "set-instructor-password";
}

std::string CommandsUsage() {
  return "       velmora-server init CLASS\n"
         "       velmora-server add-student CLASS NAME     (the last line is the one-time code)\n"
         "       velmora-server reset-code CLASS NAME\n"
         "       velmora-server remove-student CLASS NAME\n"
         "       velmora-server repair CLASS   (a lost or damaged class.db made again; new codes)\n"
         "       velmora-server set-instructor-password CLASS   (read from the terminal or stdin)\n"
         "       velmora-server --class CLASS [--listen ADDR:PORT] [--host NAME] [--behind-proxy]\n";
}

// Expects argv[1] to be a word IsCommand accepts. The count includes the program and the command:
// add-student CLASS NAME makes 4, init CLASS makes 3.
int RunCommand(int argc, const char* const* argv, const std::string& bundled) {
  const std::string command = argv[1];
  const bool named = command == "add-student" || command == "reset-code" || command == "remove-student";
  const int want = named ? 4 : 3;
  if (argc != want) {
    std::fprintf(stderr, "velmora-server: %s wants %s\nvelmora-server --help\n", command.c_str(),
                 named ? "CLASS NAME" : "CLASS");
    return 2;
  }
  // Must come before the commands, which hash and draw codes with the library.
  if (!secrets::Init()) return Fail("libsodium не работает / libsodium cannot be used");
  const std::string root = argv[2];
  if (command == "init") return Init(root);
  if (command == "repair") return Repair(root);
  if (command == "set-instructor-password") return SetInstructorPassword(root);
  if (command == "add-student") return AddStudent(root, argv[3], bundled);
  if (command == "reset-code") return ResetCode(root, argv[3]);
  return RemoveStudent(root, argv[3]);
}

}  // namespace classroom
