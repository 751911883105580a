#include "sim/course.h"

#include "data/env_format.h"
#include "data/generation.h"
#include "sim/month.h"

EnvReadResult MakeNewGame(Game& game, const std::string& envFile, const std::string& tablesFile) {
  EnvReadResult read = ReadEnvironment(envFile, game.record);
  if (read.ok()) GenerateNewGame(game.record, game.random, tablesFile);
  return read;
}

std::string WhyNoCourse(const std::string& envFile, const std::string& tablesFile) {
  const std::vector<envfile::Finding> findings = envfile::CheckFile(envFile);
  if (const envfile::Finding* fault = envfile::FirstFault(findings))
    return "the environment " + envFile + " fails its checks (envtool check): " + fault->message;
  if (!TablesFileComplete(tablesFile))
    return tablesFile + " is missing or short: 28 tables of 144 values are needed";
  return "";
}

std::unique_ptr<CourseSource> LoadCourseSource(const std::string& envFile,
                                               const std::string& tablesFile) {
  auto source = std::make_unique<CourseSource>();
  source->environmentRead = ReadEnvironment(envFile, source->environment);
  source->tablesRead = LoadRandomTables(tablesFile, source->tables);
  return source;
}

void MakeNewGame(Game& game, const CourseSource& source) {
  game.record = source.environment;
  GenerateNewGame(game.record, game.random, source.tables);
}

void StartCourse(Game& game, WarmUpDisplay display) {
  game.run = SimRunState{};
  // A saved game already holds the working values of the month it was saved
  // in (cash spent on a plant, budgets set): only a new game starts them from
  // the booked figures, so that saving and loading changes nothing.
  if (game.record.monthCounter == 0) StartWorkingValues(game);
  RunWarmUp(game, display);
}
