#pragma once
// The gallery's way to the application object: null when the running wx application is not the
// manager's (the gallery's classes are also built into test programs with an application of their own).
class MyApp;
class qzManagerWindow;
class qzLibrary;

MyApp* galleryApp();
// The open main window, or null.
qzManagerWindow* galleryMainWindow();
// The manager's library, or null without the manager's application object.
qzLibrary* galleryLibrary();
