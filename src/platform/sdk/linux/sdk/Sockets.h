#pragma once
// inet_pton, getaddrinfo and the socket address types.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
