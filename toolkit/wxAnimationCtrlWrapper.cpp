/*
 * Gives the wrapper's destructor its one definition, outside the header.
 */
#include "toolkit/wxAnimationCtrlWrapper.h"

wxAnimationCtrlWrapper::~wxAnimationCtrlWrapper() = default;
