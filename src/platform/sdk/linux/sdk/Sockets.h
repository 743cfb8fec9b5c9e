#pragma once
// inet_pton and the socket address types.
#include <arpa/inet.h>
#include <netinet/in.h>
