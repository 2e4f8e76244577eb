// OpenWebPage is defined with the file transfers (net/FileTransfer.cpp),
// which share its address checks.
#include "net/WebPage.h"
