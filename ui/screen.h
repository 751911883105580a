// Text-screen primitives over the 80x25 page: printing (foreground only),
// clearing and re-colouring rectangles, frames, pop-up windows and the help line.
// Coordinates are 1-based; texts are CP866 bytes.
#pragma once

#include <cstdint>
#include <string_view>

// Box-drawing characters, CP866: "║│═─╔┌╚└╗┐╝┘╠├╟╣┤╢╦┬╤╩┴╧╬┼╪╫".
extern const uint8_t BoxChars[28];

void SetCursor(int row, int col);
int CursorRow();
int CursorCol();
void PutChar(uint8_t ch, int fg);
void PrintHere(std::string_view text, int fg);
void PrintAt(int row, int col, std::string_view text, int fg);
void PrintCentred(int row, int col, int width, std::string_view text, int fg);
void PrintDown(int row, int col, std::string_view text, int fg);
void PrintJustified(int row, int col, std::string_view text, int width, int fg);

void ZCLR(int top, int left, int bottom, int right, int background);
void ClearRows(int top, int bottom, int background);
void ClearScreen(int background);
void MODSCREEN(int layer, int top, int left, int bottom, int right, int colour);

int CellForeground(int row, int col);
// Background colour (bits 4..6) of the cell at row 1, column 1.
int ScreenBackground();

// Caller-owned buffers of 2 bytes per cell (character, attribute), row by row.
void SaveCells(int top, int left, int bottom, int right, uint8_t* buffer);
void RestoreCells(int top, int left, int bottom, int right, const uint8_t* buffer);
void OpenWindow(int top, int left, int bottom, int right, uint8_t* buffer, int fg);
void CloseWindow(int top, int left, int bottom, int right, const uint8_t* buffer);

// style 0 double, 1 single; columnCount positions in columns (the 8th and later use the 8th).
void DrawFrame(int style, int fg, int top, int left, int bottom, int right, int columnCount = 0,
               const int* columns = nullptr);
// kind 0 double/double, 1 single/single, 2 single line meeting a double frame.
void HLine(int kind, int row, int left, int right, int fg);
void VLine(int kind, int col, int top, int bottom, int fg);
void HelpLine(int kind, int fg, int background);

void SetVideoMode(int mode);
int DetectColour();

// Text the program writes to "standard output": shown on the page at the cursor
// as a teletype would (line feed to the start of the next row, scrolling at the
// bottom; BEL rings the bell) and passed to the back end's diagnostics.
void ConsoleWrite(std::string_view text);
// The BEL character written to standard output.
void Bell();
// The page goes to the display at once, not at the next wait for a key: a
// message shown before slow work is seen while the work runs.
void ShowPageNow();
// The display is sent whole at the next showing, whatever it shows now.
void RepaintDisplay();
