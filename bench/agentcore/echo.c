/* The physical anchor of the agent load run: a plain UDP echo server on
 * loopback. One blocking socket, every datagram sent back as it came: two
 * system calls a datagram, what an agent could at best answer here.
 *
 *   agentcore_echo PORT-FILE
 *
 * Binds a free loopback port, writes its number to PORT-FILE and serves
 * until it is stopped by a signal. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PORT-FILE\n", argv[0]);
        return 2;
    }
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in at = {0};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (s < 0 || bind(s, (struct sockaddr*)&at, sizeof at) != 0 ||
        getsockname(s, (struct sockaddr*)&at, &length) != 0) {
        perror("agentcore_echo");
        return 1;
    }
    FILE* f = fopen(argv[1], "w");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    fprintf(f, "%u\n", ntohs(at.sin_port));
    fclose(f);
    unsigned char buffer[4096];
    for (;;) {
        struct sockaddr_in from;
        socklen_t fromLength = sizeof from;
        ssize_t n = recvfrom(s, buffer, sizeof buffer, 0, (struct sockaddr*)&from, &fromLength);
        if (n > 0)
            sendto(s, buffer, (size_t)n, 0, (struct sockaddr*)&from, fromLength);
    }
}
