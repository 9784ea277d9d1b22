// Compiled into each executable with its own TAVELO_SERVICE_HOST.
#include "net/service_host.h"

const char kServiceHost[] = TAVELO_SERVICE_HOST;
