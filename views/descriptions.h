// The reference texts of the departments and subjects.
#pragma once

constexpr int kDescriptionRecordSize = 1500;
// The record buffer of the description file "kvdesc.rnd": the session opens it
// as record file 2 over this buffer, and the descriptions read into it.
extern char g_descriptionText[kDescriptionRecordSize];

void ShowDescriptions();
