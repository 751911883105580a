// Placeholder until the screen lands: shows nothing.
#include "departments/departments.h"

void FinanceDepartment() {}
void PurchasingDepartment() {}
void ProductionDepartment() {}
void EngineeringDepartment() {}
void QualityDepartment() {}
void ResearchDepartment() {}
void SalesDepartment() {}
