// net/WebPage.h
//
// Opening a web page in the user's browser: the menus open the maker's web
// site, the console command `open_web_browser` the address it is given. The
// call blocks until the system has taken the request. The browser is started
// with a fixed argument list, never through a shell.
#pragma once

void OpenWebPage(const char* address);
