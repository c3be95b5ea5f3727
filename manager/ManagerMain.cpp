#include "manager/MyApp.h"

wxIMPLEMENT_APP(MyApp);
