#pragma once

namespace quorvane::sim {

// Shuts down, both ways, every connected socket of this process whose local
// end is 127.0.0.1:`port`: the server side of each client connection.
// httplib keeps an idle keep-alive connection open until its timeout even
// after stop(), so without this a platform stopped under a live client would
// take that long to go.
void shut_down_connections_to(int port);

// Shuts down the one connection of this process from 127.0.0.1:`remote_port`
// to 127.0.0.1:`port`: a server's way to drop a client without an answer.
void shut_down_connection(int port, int remote_port);

}  // namespace quorvane::sim
