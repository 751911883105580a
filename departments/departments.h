// The seven department screens (main menu codes 8 to 14).
#pragma once

void FinanceDepartment();
void PurchasingDepartment();
void ProductionDepartment();
void EngineeringDepartment();
void QualityDepartment();
void ResearchDepartment();
void SalesDepartment();
