// Ids of the string table built into the core's test program (KRTestStrings.rc).
#ifndef KR_TEST_STRINGS_H
#define KR_TEST_STRINGS_H

#define KRTestStringPlain 1201
#define KRTestStringAccented 1202
#define KRTestStringMissingInBlock 1203 // its block of 16 ids holds the others
#define KRTestStringLong 1204           // 1100 characters
#define KRTestStringMissingBlock 4000

#endif
