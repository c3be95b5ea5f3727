/*
 * Joins placement, list events and selection in one item type, adding nothing itself.
 */
#pragma once

#include "toolkit/qzILayoutListItem.h"
#include "toolkit/qzISelectedItem.h"

class qzISelectedLayoutListItem : public qzILayoutListItem, public qzISelectedItem
{
};
