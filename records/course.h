// A course record: who played which environment when, the decisions and
// results of every month played, and the game record as it stood after the
// last of them. Texts are UTF-8 here: the record is read outside the game.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/game_record.h"

namespace course {

// The version of the record format this code writes; it reads this one only.
constexpr int kFormatVersion = 1;
// Its minor version: 1 keeps the course figures of the header over the
// months played (a record without one counted the months the game played by
// itself before the start in them). A reader recomputes them from the months
// either way.
constexpr int kFormatMinor = 1;
// The first line's "format" value: what tells a course record from other files.
constexpr char kFormatName[] = "velmora-course";

// Where a course stands. Every value but Playing is final.
enum class Status {
  Playing,    // still in play (a saved game may continue it)
  Over,       // played to its last month
  Bankrupt,   // ended by the bank
  Quit,       // "Выход без сохранения": filed in the history as finished
  Abandoned,  // the player started a new game instead: its save is gone
};
const char* StatusName(Status s);        // "playing", "over", ... (the file's words)
const char* StatusNameRu(Status s);      // the Russian words of the tools and reports
bool ParseStatus(const std::string& name, Status& s);
inline bool Finished(Status s) { return s != Status::Playing; }

// The decisions in force in one month and what the month gave. The fields
// after the calendar are listed, with their names in the record and their
// titles, in MonthFields() (records/month_fields.h).
struct Month {
  int month = 0;        // 1..72
  int year = 0;         // calendar year
  int monthOfYear = 0;  // 1..12

  // Decisions.
  double price = 0;
  double rdBudget = 0, qualityBudget = 0, techBudget = 0, advertising = 0;
  double salariedSalesForce = 0;  // 1: staff on salary, 0: agents on commission
  double salesSalaries = 0;
  double payablesDays = 0;
  double discountPct = 0;  // prompt-payment discount offered on receivables
  std::array<double, 7> reserveMonths{};
  std::array<double, 3> overtime{};  // 1 where switched on
  double plantsOpen = 0, plantsClosed = 0;
  double plantPurchase = 0, plantReopening = 0;
  double loanRepaid = 0;
  double supplierSearch = 0, marketResearch = 0, promotion = 0;  // spending of the month

  // Results: the seven figures of the main screen first.
  double revenue = 0, profit = 0, profitYtd = 0, cash = 0, unusedCredit = 0;
  double projectedCashFlow = 0;
  double unitsSold = 0;
  double marketSharePct = 0;
  double orders = 0, repeatOrders = 0, lostOrders = 0;
  std::array<double, 7> stock{};
  double satisfaction = 0, uniqueness = 0;
  double competitorPrice = 0, marketDemand = 0;
  double loans = 0, receivables = 0, payables = 0, inventoryValue = 0, retainedEarnings = 0;
  double crisisMonths = 0;

  // Added to the record later: 0 and none in months of older records.
  double newLoans = 0;  // borrowed from the bank in the month
  // The month's costs, as the income statement shows them.
  double materialsAndWages = 0, productionOverheads = 0, administrative = 0, selling = 0;
  double otherExpenses = 0, interestIncome = 0;
  std::vector<int> memos;  // the managers' memos of the month, by number (sim/memos.h)
};

// Where a new course began: the game as its environment and market were
// generated, before the months the game plays by itself, and the random
// stream at that moment. Playing the course again from here with the same
// decisions gives the same course; the automatic players start from it.
struct Origin {
  std::array<uint8_t, kGameRecordSize> image{};
  uint32_t random = 0;
  uint32_t classSeed = 0;  // a class's game: the key its months draw from (0: none)
};

// Who, what and when.
struct Header {
  std::string player;       // the player's name
  int slot = 0;             // roster slot 1..9
  std::string environment;  // file name of the environment; empty when not known
  std::string company, product;
  int startMonth = 0, endMonth = 0, baseYear = 0;
  std::string started, lastPlayed;  // local time, ISO 8601 with the UTC offset
  Status status = Status::Playing;
  int lastMonth = 0;  // the last month simulated (warm-up included)
};

struct Course {
  Header header;
  std::vector<Month> months;
  // The decisions in force when the record began (the month before its
  // first), so that the first month's changes show; absent in older records.
  std::optional<Month> before;
  // Absent in older records and in records begun from a saved game.
  std::optional<Origin> origin;
  // The game record after the last month recorded.
  std::optional<std::array<uint8_t, kGameRecordSize>> image;

  // The image as a record (all zero without one).
  GameRecord Record() const;
};

// The figures an instructor ranks a class by, over the months the player
// played (the months of the record).
struct Summary {
  int monthsPlayed = 0;
  double cumRevenue = 0, cumProfit = 0;  // sums of the months' figures, to the cent
  double cash = 0, retainedEarnings = 0;
  double startSharePct = 0, endSharePct = 0;
  // The months the game played by itself before the start, apart: their
  // count and what they gave (the player's history figures of the course less
  // the months played). Known only when the record holds every month from the
  // start on; otherwise warmUpKnown is false and the two sums 0.
  int warmUpMonths = 0;
  bool warmUpKnown = false;
  double warmUpRevenue = 0, warmUpProfit = 0;
};
Summary Summarise(const Course& c);

// What a month looks like after AdvanceMonth: the month just simulated is
// monthCounter - 1.
Month CaptureMonth(const GameRecord& g);
// The header of a course whose game is `g`; status Playing, times left empty.
Header HeaderOf(const GameRecord& g, const std::string& environment);
// The image field from a record.
std::array<uint8_t, kGameRecordSize> ImageOf(const GameRecord& g);

// Whether the game `loaded` is the course whose last recorded image is
// `image`: the same player and slot, the same company and calendar, every
// monthly series equal over the months both have seen, and the economy's
// series (never changed by play) equal over the whole course. The game may be
// at a later month than the image (months the record missed) or an earlier
// one (a record written after a month whose save was not).
bool ContinuesCourse(const GameRecord& loaded, const GameRecord& image);

// The local time as the record writes it: "2026-01-05T14:30:12+03:00".
std::string IsoTime(std::time_t t);

// The record as text: one JSON object a line (course header, the decisions
// before the first month and the origin when known, months, image).
std::string Format(const Course& c);
// Its lines one by one (each ends in a newline): Format is the header, the
// start, every month and the image, in this order.
std::string FormatHeader(const Course& c);
std::string FormatMonth(const Month& e);
std::string FormatImage(const std::array<uint8_t, kGameRecordSize>& image);
// The lines of the decisions before the first month and of the origin ("" without them).
std::string FormatStart(const Course& c);
// Reads a record; false with the reason (Russian, UTF-8) when the text is not
// a course record of this version or is damaged.
bool Parse(const std::string& text, Course& c, std::string& error);

}  // namespace course
