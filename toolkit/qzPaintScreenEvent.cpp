/*
 * Defines the screen-push event type and registers its class with wx.
 */
#include "toolkit/qzPaintScreenEvent.h"

wxDEFINE_EVENT(qzEVT_PAINT_SCREEN, qzPaintScreenEvent);
wxIMPLEMENT_DYNAMIC_CLASS(qzPaintScreenEvent, wxCommandEvent);
