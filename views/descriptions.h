// The reference texts of the departments and subjects.
#pragma once

void ShowDescriptions();
