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
#include "platform/command_line.h"
#include "platform/files.h"
#include "data/env_source.h"

namespace {

// The "help" delimiter is needed: the text itself contains a closing bracket followed by a quote,
// in the example of a number with a month after it, and that would end a plain raw string.
const char kHelp[] = R"help(envtool - файлы деловой среды (*.ENV)

  envtool compile ИСТОЧНИК -o ФАЙЛ.ENV [--layout normal|line] [--plain] [--force]
      Собирает файл деловой среды из читаемого источника. Раскладка выбирается
      по имени файла, как в игре: NORMAL.ENV - заголовок и блоки по 10 строк
      (название, значение, 8 строк пояснения), любое другое имя - одна строка на
      значение. Строки шифруются, если не указан --plain. Перед записью файл
      проверяется (как командой check): файл только с замечаниями записывается,
      файл с ошибками - только если указан --force.

  envtool decompile ФАЙЛ.ENV [-o ИСТОЧНИК] [--layout normal|line]
      Переводит файл деловой среды (зашифрованный или нет) обратно в источник.
      Без -o источник выводится на экран.

  envtool check ФАЙЛ.ENV... [--layout normal|line]
      Проверяет файл и называет каждую находку номером и названием значения.
      Ошибка - игра не может правильно сыграть файл и откажется от него: файл
      кончается раньше значения 131, в строке числа нет числа, значение вне
      пределов, с которыми работает модель (нулевой делитель при создании новой
      игры, начало после конца курса, месяц вне 1-72, отрицательное число),
      управляющие символы в строке значения, файл не читается.
      Замечание - игра читает это по своим правилам и играет файл так, как
      прочитала: текст после числа (например "13  (месяц)" - это 13), пробелы
      или знак "+" перед числом, текст длиннее своего поля (обрезается),
      строка значения длиннее 40 символов, строки после значения 131, слишком
      длинные строки названий, пояснений и заголовка NORMAL.ENV (игра их
      пропускает).

  envtool --help
      Эта справка.

Источник (UTF-8):
  # комментарий
  ^ строка заголовка (только для NORMAL.ENV, не больше 19 строк)
   76 | Вес рекламы в спросе | 8
  > пояснение к значению выше (только для NORMAL.ENV, не больше 8 строк)
Каждое из значений 1-131 записывается один раз: номер, название, значение.
Текст (и число с пробелами вокруг) можно взять в двойные кавычки. Пустое
название заменяется стандартным.

Коды выхода: 0 - ошибок нет (замечания возможны), 1 - найдены ошибки,
2 - неверный вызов.
)help";

// Returns the exit code for a wrong call, so a command can end with "return Usage(...)"; 1 is kept
// for files that fail.
int Usage(const std::string& message) {
  std::cerr << "envtool: " << message << "\nСправка: envtool --help\n";
  return 2;
}

// Reads at most 1 GiB (1 << 30 bytes); an outcome other than Read counts as failure, whatever the
// cause.
bool ReadWhole(const std::string& path, std::string& out) {
  return platform::ReadWholeFile(path, out, size_t{1} << 30, platform::ReadFrom::Named) ==
         platform::ReadOutcome::Read;
}

// Opening truncates the target at once, so Compile calls this only after its checks: a rejected
// build leaves an existing file as it was.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so a write that fails only then, on a full disk
  // for example, still makes the result false.
  out.close();
  return static_cast<bool>(out);
}

// One set for all commands. ParseOptions does not know which command runs, so check accepts
// --force, which changes nothing there.
struct Options {
  std::vector<std::string> files;
  std::string output;
  // Unset means that the name of the environment file decides; true is the normal layout, false is
  // line.
  std::optional<bool> normal;  // from --layout
  bool plain = false;
  bool force = false;
};

// Parses the arguments after the command; false with a message on error.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  // Starts at 2 because main has already taken the command from argv[1].
  cli::Reader args(argc, argv, cli::Language::Russian, 2);
  while (args.Next()) {
    const std::string& a = args.Arg();
    if (a == "-o" || a == "--layout") {
      std::string v;
      if (!args.Value(v)) {
        error = args.Error();
        return false;
      }
      // A repeated option overrides the earlier one, so the last -o or --layout counts.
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
      // Unknown() has to come first: it sets the message that Error() then returns.
      args.Unknown();
      error = args.Error();
      return false;
    } else {
      // A lone "-" also lands here and is taken as a file name.
      o.files.push_back(a);
    }
  }
  return true;
}

// Prints the findings, notes and faults each marked, and whether the game plays the file.
void PrintFindings(const std::string& file, const std::vector<envfile::Finding>& findings) {
  int faults = 0;
  for (const envfile::Finding& f : findings) {
    // A fault adds 1 and a note 0; with 5 findings of which 2 are faults, 3 notes remain below.
    faults += f.fault();
    std::cout << file << ": " << (f.fault() ? "ошибка: " : "замечание: ") << f.message << "\n";
  }
  const size_t notes = findings.size() - static_cast<size_t>(faults);
  if (findings.empty())
    std::cout << file << ": в порядке\n";
  else if (faults == 0)
    std::cout << file << ": годится для игры (замечаний: " << notes << ")\n";
  else
    std::cout << file << ": не годится для игры (ошибок: " << faults << ", замечаний: " << notes
              << ")\n";
}

// Takes the text through ParseSource and CompileSource to bytes in memory, checks those bytes, and
// only then writes them.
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
  // The output's name decides, not the source's, because the game chooses the layout by the name
  // of the file it opens.
  bool normal = o.normal.value_or(envfile::IsNormalName(o.output));
  std::string bytes;
  // A source that did not parse is not compiled; both steps add to the same list, which is printed
  // in full below.
  if (envfile::ParseSource(text, source, errors))
    envfile::CompileSource(source, normal, !o.plain, bytes, errors);
  for (const std::string& e : errors) std::cerr << src << ": " << e << "\n";
  if (!errors.empty()) return 1;
  // Can only differ when --layout was given. With --layout line and -o NORMAL.ENV the warning
  // names "normal", the layout the game will use. The build goes on in the layout asked for.
  if (normal != envfile::IsNormalName(o.output))
    std::cerr << o.output << ": предупреждение: игра выбирает раскладку по имени файла и "
              << "прочитает этот файл в раскладке " << (normal ? "line" : "normal") << "\n";
  // The finished bytes are parsed again as if read from disk, so the findings describe the file
  // itself and not the source.
  std::istringstream in(bytes);
  const std::vector<envfile::Finding> findings = envfile::Check(envfile::Parse(in, normal));
  PrintFindings(o.output, findings);
  // Notes alone leave this false, and the file is written without --force.
  const bool faulty = envfile::FirstFault(findings) != nullptr;
  if (faulty && !o.force) {
    std::cerr << o.output << ": файл не записан: исправьте ошибки или укажите --force\n";
    return 1;
  }
  if (!WriteWhole(o.output, bytes)) {
    std::cerr << o.output << ": не удается записать файл\n";
    return 1;
  }
  // A file written by --force still gives 1, so a calling script learns of the faults.
  return faulty ? 1 : 0;
}

// A file that ends early is still turned into a source from the values that were read; the exit
// code 1 and a message tell that it is incomplete.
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
  // One scrambled block is enough; the result only words the comment at the top of the source and
  // decides whether its rebuild command shows --plain.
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
  // Goes to the error stream so that a source sent to standard output stays free of messages.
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

int Check(const Options& o) {
  if (o.files.empty()) return Usage("check: нужен хотя бы один файл .ENV");
  // Once 1, it stays 1: a good, a bad and a good file give 1, and the files after the bad one are
  // still checked.
  int result = 0;
  for (const std::string& path : o.files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      // Reported on standard output among the findings, unlike in the other commands, and the next
      // file follows.
      std::cout << path << ": ошибка: не удается прочитать файл\n";
      result = 1;
      continue;
    }
    // Chosen anew for each file, so NORMAL.ENV and other names can be checked in one call;
    // --layout applies to all of them.
    bool normal = o.normal.value_or(envfile::IsNormalName(path));
    const std::vector<envfile::Finding> findings = envfile::Check(envfile::Parse(in, normal));
    PrintFindings(path, findings);
    if (envfile::FirstFault(findings) != nullptr) result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("не указана команда");
  std::string command = argv[1];
  const auto help = [](std::string_view a) { return a == "--help" || a == "-h"; };
  // Help wins wherever it stands, before options are parsed: "compile x --help" prints the text
  // and returns 0.
  if (command == "help" || std::any_of(argv + 1, argv + argc, help)) {
    std::cout << kHelp;
    return 0;
  }
  if (command.starts_with("-")) return Usage("неизвестный ключ " + command);
  Options o;
  std::string error;
  // Options are parsed before the command is recognised, so with both wrong the option is the one
  // reported.
  if (!ParseOptions(argc, argv, o, error)) return Usage(error);
  if (command == "compile") return Compile(o);
  if (command == "decompile") return Decompile(o);
  if (command == "check") return Check(o);
  return Usage("неизвестная команда " + command);
}
