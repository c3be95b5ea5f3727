#pragma once
// A report for an exception a program caught and survived: no exception record, code 1234.
// Returns crGenerateErrorReport's result (0 when the report was made).
int crReportWithoutException();
