#pragma once

// Makes Network Info the message center's tool 2, drawing through the
// stand-in of its pages, which logs in the history "Network Info stand-in";
// until the pages are built each call of the tool's command entry is logged
// there too.
void NetworkInfoInstall();
