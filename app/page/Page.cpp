#include "app/page/Page.h"
