// placeholder until the record store lands
#include "DataFile.h"
