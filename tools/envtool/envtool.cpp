// envtool: builds business-environment files from their readable source,
// turns any environment file back into a source, and checks a file against
// what the game needs. Messages are in Russian (UTF-8).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/env_format.h"
#include "data/env_source.h"

namespace {

// Printed to standard output by main when help is asked for. The exit codes at its end are those
// the functions below return, so change both together.
const char kHelp[] = R"(envtool - файлы деловой среды (*.ENV)

  envtool compile ИСТОЧНИК -o ФАЙЛ.ENV [--layout normal|line] [--plain] [--force]
      Собирает файл деловой среды из читаемого источника. Раскладка выбирается
      по имени файла, как в игре: NORMAL.ENV - заголовок и блоки по 10 строк
      (название, значение, 8 строк пояснения), любое другое имя - одна строка на
      значение. Строки шифруются, если не указан --plain. Перед записью файл
      проверяется (как командой check); при ошибках он не записывается, если не
      указан --force.

  envtool decompile ФАЙЛ.ENV [-o ИСТОЧНИК] [--layout normal|line]
      Переводит файл деловой среды (зашифрованный или нет) обратно в источник.
      Без -o источник выводится на экран.

  envtool check ФАЙЛ.ENV... [--layout normal|line]
      Проверяет файл: все 131 значение на месте, числа там, где игра читает
      числа, значения в допустимых пределах, нет нулевых делителей для создания
      новой игры. Каждая ошибка называется номером и названием значения.

  envtool --help
      Эта справка.

Источник (UTF-8):
  # комментарий
  ^ строка заголовка (только для NORMAL.ENV, не больше 19 строк)
   76 | Вес рекламы в спросе | 8
  > пояснение к значению выше (только для NORMAL.ENV, не больше 8 строк)
Каждое из значений 1-131 записывается один раз: номер, название, значение.
Текст можно взять в двойные кавычки. Пустое название заменяется стандартным.

Коды выхода: 0 - всё в порядке, 1 - найдены ошибки, 2 - неверный вызов.
)";

// Returns the exit code for a wrong call, so callers can report the mistake and leave in one
// statement.
int Usage(const std::string& message) {
  std::cerr << "envtool: " << message << "\nСправка: envtool --help\n";
  return 2;
}

// False means the file could not be opened; an empty file gives true and an empty string.
bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Closing before the test flushes the buffer, so an error that shows only then, such as a full
// disk, is still reported. A failed open also ends here as false.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// One set of options serves all the commands; each command checks for itself how many files it
// needs.
struct Options {
  std::vector<std::string> files;
  std::string output;
  // Unset means no --layout was given, and the layout then follows from the file name.
  std::optional<bool> normal;  // from --layout
  bool plain = false;
  bool force = false;
};

// Parses the arguments after the command; false with a message on error.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  // Starts at 2 because argv[1] is the command.
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" || a == "--layout") {
      if (i + 1 >= argc) {
        error = "после " + a + " нужен аргумент";
        return false;
      }
      // Taking the value here also steps past it, so it may begin with a dash. A repeated option
      // overwrites the earlier value.
      std::string v = argv[++i];
      if (a == "-o") {
        o.output = v;
      } else if (v == "normal" || v == "line") {
        o.normal = v == "normal";
      } else {
        error = "раскладка должна быть normal или line";
        return false;
      }
    } else if (a == "--plain") {
      o.plain = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a.starts_with("-") && a.size() > 1) {
      error = "неизвестный ключ " + a;
      return false;
    } else {
      // A lone "-" also lands here, as an ordinary file name.
      o.files.push_back(a);
    }
  }
  return true;
}

void PrintProblems(const std::string& file, const std::vector<envfile::Problem>& problems) {
  for (const envfile::Problem& p : problems) std::cout << file << ": " << p.message << "\n";
}

// Goes from source text to bytes in memory, checks those bytes, and only then touches the output
// file, so a rejected source leaves an existing file as it was.
int Compile(const Options& o) {
  if (o.files.size() != 1 || o.output.empty())
    return Usage("compile: нужен один источник и -o ФАЙЛ.ENV");
  const std::string& src = o.files[0];
  std::string text;
  if (!ReadWhole(src, text)) {
    std::cerr << src << ": не удается прочитать файл\n";
    return 1;
  }
  envfile::Source source;
  std::vector<std::string> errors;
  // An explicit --layout wins over the name of the output file.
  bool normal = o.normal.value_or(envfile::IsNormalName(o.output));
  std::string bytes;
  if (envfile::ParseSource(text, source, errors))
    envfile::CompileSource(source, normal, !o.plain, bytes, errors);
  // Parsing and compiling add to the same list, so messages from either are printed here, and a
  // single one stops the run.
  for (const std::string& e : errors) std::cerr << src << ": " << e << "\n";
  if (!errors.empty()) return 1;
  // With --layout line and an output named NORMAL.ENV, normal is false while the name says true,
  // so the warning names "normal" as the layout the game will use. It changes neither the bytes
  // nor the exit code.
  if (normal != envfile::IsNormalName(o.output))
    std::cerr << o.output << ": предупреждение: игра выбирает раскладку по имени файла и "
              << "прочитает этот файл в раскладке " << (normal ? "line" : "normal") << "\n";
  // The compiled bytes are read back through the same Parse and Check as the check command uses,
  // in the layout they were built for.
  std::istringstream in(bytes);
  std::vector<envfile::Problem> problems = envfile::Check(envfile::Parse(in, normal));
  PrintProblems(o.output, problems);
  if (!problems.empty() && !o.force) {
    std::cerr << o.output << ": файл не записан: исправьте ошибки или укажите --force\n";
    return 1;
  }
  if (!WriteWhole(o.output, bytes)) {
    std::cerr << o.output << ": не удается записать файл\n";
    return 1;
  }
  // With --force the file has been written, yet the exit code still tells a calling script that
  // problems were found.
  return problems.empty() ? 0 : 1;
}

// Writes out whatever could be parsed, even from a damaged file; the exit code says whether it was
// complete.
int Decompile(const Options& o) {
  if (o.files.size() != 1) return Usage("decompile: нужен один файл .ENV");
  const std::string& path = o.files[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": не удается прочитать файл\n";
    return 1;
  }
  bool normal = o.normal.value_or(envfile::IsNormalName(path));
  envfile::Parsed parsed = envfile::Parse(in, normal);
  bool scrambled = false;
  // One scrambled block is enough to mark the whole file as scrambled. The rebuild hint below then
  // omits --plain, since compile scrambles by default.
  for (const auto& b : parsed.blocks) scrambled = scrambled || b.scrambled;
  std::vector<std::string> comment = {
      "Деловая среда из файла " + path + " (раскладка " +
          (normal ? "NORMAL: заголовок и блоки по 10 строк" : "по одной строке на значение") +
          (scrambled ? ", строки зашифрованы" : ", строки не зашифрованы") + ").",
      "Собрать снова: envtool compile ИСТОЧНИК -o ФАЙЛ.ENV" +
          std::string(scrambled ? "" : " --plain"),
  };
  std::string text = envfile::FormatSource(envfile::Decompile(parsed), comment);
  bool complete = parsed.failure == envfile::Parsed::Failure::None;
  // The warning goes to standard error, so it does not mix with a source sent to standard output.
  if (!complete)
    std::cerr << path << ": прочитано только " << parsed.blocks.size()
              << " значений из 131; проверьте файл командой check\n";
  if (o.output.empty()) {
    std::cout << text;
  } else if (!WriteWhole(o.output, text)) {
    std::cerr << o.output << ": не удается записать файл\n";
    return 1;
  }
  return complete ? 0 : 1;
}

// Goes through all the files even after a bad one; a single failure makes the final code 1. A
// --layout given applies to every file in the list.
int Check(const Options& o) {
  if (o.files.empty()) return Usage("check: нужен хотя бы один файл .ENV");
  int result = 0;
  for (const std::string& path : o.files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cout << path << ": не удается прочитать файл\n";
      result = 1;
      continue;
    }
    bool normal = o.normal.value_or(envfile::IsNormalName(path));
    std::vector<envfile::Problem> problems = envfile::Check(envfile::Parse(in, normal));
    PrintProblems(path, problems);
    if (problems.empty())
      std::cout << path << ": в порядке\n";
    else
      result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("не указана команда");
  std::string command = argv[1];
  const auto help = [](std::string_view a) { return a == "--help" || a == "-h"; };
  // Help is looked for among all the arguments before any are parsed, so "compile a.txt --help"
  // prints the help and compiles nothing.
  if (command == "help" || std::any_of(argv + 1, argv + argc, help)) {
    std::cout << kHelp;
    return 0;
  }
  // Without this test an option in the command's place would be reported as an unknown command.
  if (command.starts_with("-")) return Usage("неизвестный ключ " + command);
  Options o;
  std::string error;
  // Options are parsed before the command is matched, so with both wrong the option is the one
  // reported.
  if (!ParseOptions(argc, argv, o, error)) return Usage(error);
  if (command == "compile") return Compile(o);
  if (command == "decompile") return Decompile(o);
  if (command == "check") return Check(o);
  return Usage("неизвестная команда " + command);
}
