// Line ends on input as DOS reads them: CR, LF, or CR LF as one. The LF of
// a pair is passed over when it comes rather than looked for when the CR
// does, so that nothing past a line is read before it is needed (a child
// started next reads on from there, and a terminal is not waited on).
#pragma once

namespace host {

class line_end_pairing {
public:
    // A line ended with the byte end_byte (CR or LF).
    void line_ended(int end_byte) { after_cr_ = end_byte == '\r'; }
    // Whether the byte read next is the LF of a CR LF pair whose CR ended
    // the last line, to be passed over; every byte read goes through here.
    bool passes_over(int byte);

private:
    bool after_cr_ = false;
};

}  // namespace host
