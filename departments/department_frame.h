// What the seven department screens share: the frame, the screen loop, the
// pop-up windows of their decision dialogs and the panel's printing rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The department frame: title, the status and decisions halves, the graphs box
// at graphsRow and, unless reportsRow is 0, the reports box at reportsRow.
void DrawDepartmentFrame(std::string_view title, int16_t top, int16_t bottom, int16_t graphsRow,
                         int16_t reportsRow);

// One item of a department menu: a decision dialog, a graph or a report.
struct DepartmentItem {
  int16_t row;
  const char* text;  // UTF-8
  void (*run)();
  bool decision;  // a decision keeps the screen; a graph or report redraws it afterwards
};

struct Department {
  const char* title;  // UTF-8
  int16_t top, bottom, graphsRow, reportsRow;
  int16_t column;  // where the bar of every item starts
  int barWidth;
  const DepartmentItem* items;
  int count;
  int16_t* position;          // the department's menu position, kept for the run
  void (*drawPanel)();        // the status panel in the left half
  bool (*enabled)(int item);  // nullptr: every item can be chosen
};

// Runs a department screen until Esc in its menu.
void RunDepartment(const Department& d);

// amount as a percentage of the month's revenue, shown no higher than 999.0.
double RevenueShare(double amount);

// Labels in the Text colour; values laid into their picture at the cursor in Value.
void Label(int row, int col, std::string_view utf8);
void ValueHere(std::string_view picture, double value);
void ValueAt(int row, int col, std::string_view picture, double value);
void LabelValue(int row, int col, std::string_view utf8, std::string_view picture, double value);
// The share of revenue of amount, "###.#%", at (row, col).
void ShareAt(int row, int col, double amount);

// A decision dialog's pop-up window: the screen under it is saved when it opens
// and restored when it closes (at the latest when the object goes).
class DialogWindow {
 public:
  // nested: a window opened inside another dialog window, with its own buffer.
  DialogWindow(int top, int left, int bottom, int right, bool nested = false);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  void Close();

 private:
  int top_, left_, bottom_, right_;
  uint8_t* buffer_;
  bool open_ = true;
};

// Runs a dialog's sub-menu over count items at the cells (row, col), the bar
// starting on *position, which keeps where the bar was left. Returns the index
// chosen, or -1 on Esc.
int DialogMenu(int width, const int16_t (*cells)[2], int count, int16_t* position);

// The number field of an amount dialog, `length` digits at (inputRow, 45).
// Returns whether a number was typed (Esc and an empty entry give false); it
// is then in *amount.
bool ReadAmount(int inputRow, std::string_view promptUtf8, int length, double* amount);
// The dialog of an amount: ReadAmount in a window over rows inputRow-2 to
// inputRow+2, columns 43 to 77, closed on return.
bool AskAmount(int inputRow, std::string_view promptUtf8, int length, double* amount);
inline bool AskBudget(int inputRow, double* amount) {
  return AskAmount(inputRow, "Введите новый бюджет:", 7, amount);
}
